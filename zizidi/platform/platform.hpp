// The services the library needs from the operating system, in Windows terms: handles,
// file types, sharing and creation rules, Windows error codes. The only door to the system;
// each service has its header, this one brings them all.
#pragma once

#include "zizidi/platform/clock.hpp"
#include "zizidi/platform/console.hpp"
#include "zizidi/platform/directories.hpp"
#include "zizidi/platform/errors.hpp"
#include "zizidi/platform/exceptions.hpp"
#include "zizidi/platform/fpenv.hpp"
#include "zizidi/platform/files.hpp"
#include "zizidi/platform/handles.hpp"
#include "zizidi/platform/memory.hpp"
#include "zizidi/platform/message_box.hpp"
#include "zizidi/platform/positioned_io.hpp"
#include "zizidi/platform/process.hpp"
#include "zizidi/platform/serial.hpp"
#include "zizidi/platform/stack.hpp"
#include "zizidi/platform/threads.hpp"
#include "zizidi/platform/user_memory.hpp"
