! Portability routines called from Fortran through interfaces that spell out their calling
! convention: every argument by reference, each CHARACTER's length by value right after it,
! the character routines of units by value.
module portlib_interfaces
  use, intrinsic :: iso_c_binding
  implicit none
  integer(c_int32_t), parameter :: srt_integer4 = int(z'50000', c_int32_t)
  type, bind(c) :: file_info
    integer(c_int32_t) :: creation, last_write, last_access, length
    integer(c_int16_t) :: attributes
    character(kind=c_char) :: name(255)
  end type
  interface
    integer(c_int32_t) function makedirqq(dir, dir_len) bind(c, name='MAKEDIRQQ')
      import; character(kind=c_char) :: dir(*); integer(c_int32_t), value :: dir_len
    end function
    integer(c_int32_t) function changedirqq(dir, dir_len) bind(c, name='CHANGEDIRQQ')
      import; character(kind=c_char) :: dir(*); integer(c_int32_t), value :: dir_len
    end function
    integer(c_int32_t) function deldirqq(dir, dir_len) bind(c, name='DELDIRQQ')
      import; character(kind=c_char) :: dir(*); integer(c_int32_t), value :: dir_len
    end function
    integer(c_int32_t) function getdrivedirqq(dir, dir_len) bind(c, name='GETDRIVEDIRQQ')
      import; character(kind=c_char) :: dir(*); integer(c_int32_t), value :: dir_len
    end function
    integer(c_int32_t) function fullpathqq(name, name_len, path, path_len) bind(c, name='FULLPATHQQ')
      import; character(kind=c_char) :: name(*), path(*)
      integer(c_int32_t), value :: name_len, path_len
    end function
    integer(c_int32_t) function splitpathqq(path, path_len, drive, drive_len, dir, dir_len, &
                                            name, name_len, ext, ext_len) bind(c, name='SPLITPATHQQ')
      import; character(kind=c_char) :: path(*), drive(*), dir(*), name(*), ext(*)
      integer(c_int32_t), value :: path_len, drive_len, dir_len, name_len, ext_len
    end function
    integer(c_int32_t) function getfileinfoqq(files, files_len, info, handle) bind(c, name='GETFILEINFOQQ')
      import; character(kind=c_char) :: files(*); integer(c_int32_t), value :: files_len
      type(file_info) :: info; integer(c_int32_t) :: handle
    end function
    integer(c_int32_t) function renamefileqq(old, old_len, new, new_len) bind(c, name='RENAMEFILEQQ')
      import; character(kind=c_char) :: old(*), new(*); integer(c_int32_t), value :: old_len, new_len
    end function
    integer(c_int32_t) function delfilesqq(files, files_len) bind(c, name='DELFILESQQ')
      import; character(kind=c_char) :: files(*); integer(c_int32_t), value :: files_len
    end function
    integer(c_int32_t) function setenvqq(text, text_len) bind(c, name='SETENVQQ')
      import; character(kind=c_char) :: text(*); integer(c_int32_t), value :: text_len
    end function
    integer(c_int32_t) function getenvqq(name, name_len, value, value_len) bind(c, name='GETENVQQ')
      import; character(kind=c_char) :: name(*), value(*)
      integer(c_int32_t), value :: name_len, value_len
    end function
    integer(c_int32_t) function getlasterrorqq() bind(c, name='GETLASTERRORQQ')
      import
    end function
    integer(c_int32_t) function nargs() bind(c, name='NARGS')
      import
    end function
    subroutine getarg_qq(n, buffer, buffer_len, status) bind(c, name='GETARG')
      import; integer(c_int16_t) :: n; character(kind=c_char) :: buffer(*)
      integer(c_int32_t), value :: buffer_len; integer(c_int16_t), optional :: status
    end subroutine
    subroutine sortqq(address, count, size_code) bind(c, name='SORTQQ')
      import; integer(c_intptr_t) :: address; integer(c_int32_t) :: count, size_code
    end subroutine
    integer(c_int32_t) function bsearchqq(key, address, count, size_code) bind(c, name='BSEARCHQQ')
      import; integer(c_intptr_t) :: key, address; integer(c_int32_t) :: count, size_code
    end function
    integer(c_int32_t) function runqq(program, program_len, line, line_len) bind(c, name='RUNQQ')
      import; character(kind=c_char) :: program(*), line(*)
      integer(c_int32_t), value :: program_len, line_len
    end function
    integer(c_int32_t) function commitqq(unit) bind(c, name='COMMITQQ')
      import; integer(c_int32_t) :: unit
    end function
    integer(c_int32_t) function writechar(unit, byte) bind(c, name='__msportlib_d_writechar')
      import; integer(c_int32_t), value :: unit, byte
    end function
    integer(c_int32_t) function readchar(unit) bind(c, name='__msportlib_d_readchar')
      import; integer(c_int32_t), value :: unit
    end function
  end interface
end module portlib_interfaces

program portlib_calls
  use portlib_interfaces
  implicit none
  character(len=200) :: text, drive, dir, name, ext
  character(len=20) :: value
  type(file_info) :: info
  integer(c_int32_t) :: n, handle, found, total, i, count, size_code
  integer(c_int32_t), target :: numbers(6), key
  integer(c_int16_t) :: argument, status
  integer(c_int32_t) :: bytes(4)

  ! Directories and full paths, relative to the run's own folder
  write (6, '(A,I2)') 'MAKEDIRQQ   ', makedirqq('sub', len('sub'))
  write (6, '(A,I2)') 'CHANGEDIRQQ ', changedirqq('sub', len('sub'))
  text = ' '
  n = getdrivedirqq(text, len(text))
  write (6, '(A,A)') 'GETDRIVEDIRQQ ', text(1:n)
  n = fullpathqq('x.txt', len('x.txt'), text, len(text))
  write (6, '(A,A)') 'FULLPATHQQ ', text(1:n)
  n = splitpathqq('C:\a\b.c', len('C:\a\b.c'), drive, len(drive), dir, len(dir), name, len(name), ext, len(ext))
  write (6, '(A,5(A,A))') 'SPLITPATHQQ', ' [', trim(drive), '] [', trim(dir), '] [', &
                          trim(name), '] [', trim(ext), ']'

  ! Files made by Fortran I/O, found, renamed and deleted by the portability routines
  do i = 1, 3
    write (text, '(A,I1,A)') 'f', i, '.dat'
    open (30, file=trim(text), status='replace')
    write (30, '(A)') repeat('x', i)
    close (30)
  end do
  handle = -1
  found = 0
  total = 0
  do
    n = getfileinfoqq('*.dat', len('*.dat'), info, handle)
    if (n == 0) exit
    found = found + 1
    total = total + info%length
  end do
  write (6, '(A,3I4)') 'GETFILEINFOQQ', found, total, handle
  write (6, '(A,I2)') 'RENAMEFILEQQ ', renamefileqq('f1.dat', len('f1.dat'), 'g1.dat', len('g1.dat'))
  write (6, '(A,I2)') 'DELFILESQQ ', delfilesqq('f*.dat', len('f*.dat'))
  write (6, '(A,I2)') 'DELFILESQQ ', delfilesqq('.\g1.dat', len('.\g1.dat'))
  write (6, '(A,I2)') 'CHANGEDIRQQ ', changedirqq('..', len('..'))
  write (6, '(A,I2)') 'DELDIRQQ   ', deldirqq('sub', len('sub'))
  write (6, '(A,I2,I3)') 'DELDIRQQ   ', deldirqq('sub', len('sub')), getlasterrorqq()

  ! The environment and the arguments
  write (6, '(A,I2)') 'SETENVQQ ', setenvqq('vornmd_demo=yes', len('vornmd_demo=yes'))
  value = ' '
  n = getenvqq('Vornmd_Demo', len('Vornmd_Demo'), value, len(value))
  write (6, '(A,I2,1X,A)') 'GETENVQQ ', n, trim(value)
  argument = 0
  call getarg_qq(argument, text, len(text), status)
  write (6, '(A,I2,L2)') 'NARGS/GETARG ', nargs(), status == len_trim(text)
  argument = 5
  call getarg_qq(argument, text, len(text), status)
  write (6, '(A,I3,A)') 'GETARG ', status, ' [' // trim(text) // ']'
  call getarg_qq(argument, text, len(text))

  ! Sorting and searching by address
  numbers = [42, -7, 19, 0, 1000, -300]
  count = size(numbers)
  size_code = srt_integer4
  call sortqq(int(loc(numbers), c_intptr_t), count, size_code)
  write (6, '(A,6I6)') 'SORTQQ', numbers
  key = 19
  write (6, '(A,I2)') 'BSEARCHQQ ', bsearchqq(int(loc(key), c_intptr_t), int(loc(numbers), c_intptr_t), &
                                              count, size_code)

  ! Other programs, with an argument of blanks in quotes and no command interpreter
  write (6, '(A,I3)') 'RUNQQ ', runqq('sh', len('sh'), '-c "exit 5" ignored;', len('-c "exit 5" ignored;'))
  write (6, '(A,I3)') 'RUNQQ ', runqq('vornmd-no-such-program', len('vornmd-no-such-program'), '', len(''))

  ! A unit's data committed, then read back character by character
  open (31, file='chars.txt', status='replace')
  write (31, '(A)') 'ok'
  i = 31
  write (6, '(A,I2)') 'COMMITQQ ', commitqq(i)
  close (31)
  open (31, file='chars.txt', status='old')
  do i = 1, 4
    bytes(i) = readchar(31)
  end do
  write (6, '(A,4I4)') 'readchar', bytes
  close (31, status='delete')
  ! Characters written to the output unit, ended by a line feed
  n = writechar(6, ichar('!'))
  n = writechar(6, 10)
end program portlib_calls
