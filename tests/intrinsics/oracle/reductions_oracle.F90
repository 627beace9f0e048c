! Expected values of SUM, PRODUCT, MAXVAL and MINVAL with DIM (and MASK) from gfortran's own
! intrinsics, over strided sections of arrays of rank 1, 2, 3 and 7. Each case prints the
! whole array, the section, the mask and a line with the result of each reduction, every
! value as its bit pattern in hexadecimal.
#include "oracle_lines.inc"

module reduction_drivers
  use oracle_lines
  implicit none
contains
#define RANK 1
#define DIMS :
#define SECT(x) x(l(1):u(1):s(1))
#define DRIVER_R4 drive_r4_1
#define DRIVER_R8 drive_r8_1
#define DRIVER_C4 drive_c4_1
#define DRIVER_C8 drive_c8_1
#define ALL_TYPES all_types_1
#include "reductions_types.inc"
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER_R4
#undef DRIVER_R8
#undef DRIVER_C4
#undef DRIVER_C8
#undef ALL_TYPES
#define RANK 2
#define DIMS :,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2))
#define DRIVER_R4 drive_r4_2
#define DRIVER_R8 drive_r8_2
#define DRIVER_C4 drive_c4_2
#define DRIVER_C8 drive_c8_2
#define ALL_TYPES all_types_2
#include "reductions_types.inc"
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER_R4
#undef DRIVER_R8
#undef DRIVER_C4
#undef DRIVER_C8
#undef ALL_TYPES
#define RANK 3
#define DIMS :,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3))
#define DRIVER_R4 drive_r4_3
#define DRIVER_R8 drive_r8_3
#define DRIVER_C4 drive_c4_3
#define DRIVER_C8 drive_c8_3
#define ALL_TYPES all_types_3
#include "reductions_types.inc"
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER_R4
#undef DRIVER_R8
#undef DRIVER_C4
#undef DRIVER_C8
#undef ALL_TYPES
#define RANK 7
#define DIMS :,:,:,:,:,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3),l(4):u(4):s(4),l(5):u(5):s(5),l(6):u(6):s(6),l(7):u(7):s(7))
#define DRIVER_R4 drive_r4_7
#define DRIVER_R8 drive_r8_7
#define DRIVER_C4 drive_c4_7
#define DRIVER_C8 drive_c8_7
#define ALL_TYPES all_types_7
#include "reductions_types.inc"
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER_R4
#undef DRIVER_R8
#undef DRIVER_C4
#undef DRIVER_C8
#undef ALL_TYPES
end module reduction_drivers

! Each case: the whole array's shape, the section's lower bounds, upper bounds and steps,
! and DIM.
program reductions_oracle
  use reduction_drivers
  implicit none
  call all_types_1([10], [10], [1], [-3], 1)
  call all_types_1([5], [1], [5], [1], 1)
  call all_types_1([4], [3], [2], [1], 1)
  call all_types_2([6, 5], [1, 1], [6, 5], [1, 1], 1)
  call all_types_2([6, 5], [1, 1], [6, 5], [1, 1], 2)
  call all_types_2([5, 4], [1, 4], [5, 1], [2, -1], 1)
  call all_types_2([5, 4], [1, 4], [5, 1], [2, -1], 2)
  call all_types_2([5, 4], [5, 2], [1, 3], [-1, 1], 1)
  call all_types_2([5, 4], [5, 2], [1, 3], [-1, 1], 2)
  call all_types_2([3, 4], [1, 1], [3, 0], [1, 1], 1)
  call all_types_2([3, 4], [1, 1], [3, 0], [1, 1], 2)
  call all_types_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 1)
  call all_types_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 2)
  call all_types_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 3)
  call all_types_3([3, 4, 2], [1, 4, 1], [3, 1, 2], [1, -1, 1], 2)
  call all_types_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 1)
  call all_types_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 4)
  call all_types_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 7)
  call all_types_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 2)
  call all_types_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 6)
end program reductions_oracle
