! Expected values of SUM, PRODUCT, MAXVAL and MINVAL with DIM (and MASK) from gfortran's own
! intrinsics, over strided sections of arrays of rank 1, 2, 3 and 7. Each case prints the
! whole array, the section, the mask and a line with the result of each reduction, every
! value as its bit pattern in hexadecimal.
#include "oracle_lines.inc"

module reduction_drivers
  use oracle_lines
  implicit none
contains
#define ELEM real(4)
#define TAG 'r'
#define PUT put_r4
#define VALUE real(uniform() * 4 - 2, 4)
#define RANK 1
#define DIMS :
#define SECT(x) x(l(1):u(1):s(1))
#define DRIVER drive_r4_1
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM real(4)
#define TAG 'r'
#define PUT put_r4
#define VALUE real(uniform() * 4 - 2, 4)
#define RANK 2
#define DIMS :,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2))
#define DRIVER drive_r4_2
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM real(4)
#define TAG 'r'
#define PUT put_r4
#define VALUE real(uniform() * 4 - 2, 4)
#define RANK 3
#define DIMS :,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3))
#define DRIVER drive_r4_3
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM real(4)
#define TAG 'r'
#define PUT put_r4
#define VALUE real(uniform() * 4 - 2, 4)
#define RANK 7
#define DIMS :,:,:,:,:,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3),l(4):u(4):s(4),l(5):u(5):s(5),l(6):u(6):s(6),l(7):u(7):s(7))
#define DRIVER drive_r4_7
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM real(8)
#define TAG 'd'
#define PUT put_r8
#define VALUE dyadic()
#define RANK 1
#define DIMS :
#define SECT(x) x(l(1):u(1):s(1))
#define DRIVER drive_r8_1
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM real(8)
#define TAG 'd'
#define PUT put_r8
#define VALUE dyadic()
#define RANK 2
#define DIMS :,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2))
#define DRIVER drive_r8_2
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM real(8)
#define TAG 'd'
#define PUT put_r8
#define VALUE dyadic()
#define RANK 3
#define DIMS :,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3))
#define DRIVER drive_r8_3
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM real(8)
#define TAG 'd'
#define PUT put_r8
#define VALUE dyadic()
#define RANK 7
#define DIMS :,:,:,:,:,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3),l(4):u(4):s(4),l(5):u(5):s(5),l(6):u(6):s(6),l(7):u(7):s(7))
#define DRIVER drive_r8_7
#define IS_REAL 1
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(4)
#define TAG 'c'
#define PUT put_c4
#define VALUE cmplx(dyadic(), dyadic(), 4)
#define RANK 1
#define DIMS :
#define SECT(x) x(l(1):u(1):s(1))
#define DRIVER drive_c4_1
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(4)
#define TAG 'c'
#define PUT put_c4
#define VALUE cmplx(dyadic(), dyadic(), 4)
#define RANK 2
#define DIMS :,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2))
#define DRIVER drive_c4_2
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(4)
#define TAG 'c'
#define PUT put_c4
#define VALUE cmplx(dyadic(), dyadic(), 4)
#define RANK 3
#define DIMS :,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3))
#define DRIVER drive_c4_3
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(4)
#define TAG 'c'
#define PUT put_c4
#define VALUE cmplx(dyadic(), dyadic(), 4)
#define RANK 7
#define DIMS :,:,:,:,:,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3),l(4):u(4):s(4),l(5):u(5):s(5),l(6):u(6):s(6),l(7):u(7):s(7))
#define DRIVER drive_c4_7
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(8)
#define TAG 'dc'
#define PUT put_c8
#define VALUE cmplx(dyadic(), dyadic(), 8)
#define RANK 1
#define DIMS :
#define SECT(x) x(l(1):u(1):s(1))
#define DRIVER drive_c8_1
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(8)
#define TAG 'dc'
#define PUT put_c8
#define VALUE cmplx(dyadic(), dyadic(), 8)
#define RANK 2
#define DIMS :,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2))
#define DRIVER drive_c8_2
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(8)
#define TAG 'dc'
#define PUT put_c8
#define VALUE cmplx(dyadic(), dyadic(), 8)
#define RANK 3
#define DIMS :,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3))
#define DRIVER drive_c8_3
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
#define ELEM complex(8)
#define TAG 'dc'
#define PUT put_c8
#define VALUE cmplx(dyadic(), dyadic(), 8)
#define RANK 7
#define DIMS :,:,:,:,:,:,:
#define SECT(x) x(l(1):u(1):s(1),l(2):u(2):s(2),l(3):u(3):s(3),l(4):u(4):s(4),l(5):u(5):s(5),l(6):u(6):s(6),l(7):u(7):s(7))
#define DRIVER drive_c8_7
#define IS_REAL 0
#include "reductions_case.inc"
#undef ELEM
#undef TAG
#undef PUT
#undef VALUE
#undef RANK
#undef DIMS
#undef SECT
#undef DRIVER
#undef IS_REAL
end module reduction_drivers

program reductions_oracle
  use reduction_drivers
  implicit none
  call drive_r4_1([10], [10], [1], [-3], 1)
  call drive_r4_1([5], [1], [5], [1], 1)
  call drive_r4_1([4], [3], [2], [1], 1)
  call drive_r4_2([6, 5], [1, 1], [6, 5], [1, 1], 1)
  call drive_r4_2([6, 5], [1, 1], [6, 5], [1, 1], 2)
  call drive_r4_2([5, 4], [1, 4], [5, 1], [2, -1], 1)
  call drive_r4_2([5, 4], [1, 4], [5, 1], [2, -1], 2)
  call drive_r4_2([5, 4], [5, 2], [1, 3], [-1, 1], 1)
  call drive_r4_2([5, 4], [5, 2], [1, 3], [-1, 1], 2)
  call drive_r4_2([3, 4], [1, 1], [3, 0], [1, 1], 1)
  call drive_r4_2([3, 4], [1, 1], [3, 0], [1, 1], 2)
  call drive_r4_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 1)
  call drive_r4_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 2)
  call drive_r4_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 3)
  call drive_r4_3([3, 4, 2], [1, 4, 1], [3, 1, 2], [1, -1, 1], 2)
  call drive_r4_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 1)
  call drive_r4_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 4)
  call drive_r4_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 7)
  call drive_r4_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 2)
  call drive_r4_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 6)
  call drive_r8_1([10], [10], [1], [-3], 1)
  call drive_r8_1([5], [1], [5], [1], 1)
  call drive_r8_1([4], [3], [2], [1], 1)
  call drive_r8_2([6, 5], [1, 1], [6, 5], [1, 1], 1)
  call drive_r8_2([6, 5], [1, 1], [6, 5], [1, 1], 2)
  call drive_r8_2([5, 4], [1, 4], [5, 1], [2, -1], 1)
  call drive_r8_2([5, 4], [1, 4], [5, 1], [2, -1], 2)
  call drive_r8_2([5, 4], [5, 2], [1, 3], [-1, 1], 1)
  call drive_r8_2([5, 4], [5, 2], [1, 3], [-1, 1], 2)
  call drive_r8_2([3, 4], [1, 1], [3, 0], [1, 1], 1)
  call drive_r8_2([3, 4], [1, 1], [3, 0], [1, 1], 2)
  call drive_r8_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 1)
  call drive_r8_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 2)
  call drive_r8_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 3)
  call drive_r8_3([3, 4, 2], [1, 4, 1], [3, 1, 2], [1, -1, 1], 2)
  call drive_r8_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 1)
  call drive_r8_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 4)
  call drive_r8_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 7)
  call drive_r8_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 2)
  call drive_r8_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 6)
  call drive_c4_1([10], [10], [1], [-3], 1)
  call drive_c4_1([5], [1], [5], [1], 1)
  call drive_c4_1([4], [3], [2], [1], 1)
  call drive_c4_2([6, 5], [1, 1], [6, 5], [1, 1], 1)
  call drive_c4_2([6, 5], [1, 1], [6, 5], [1, 1], 2)
  call drive_c4_2([5, 4], [1, 4], [5, 1], [2, -1], 1)
  call drive_c4_2([5, 4], [1, 4], [5, 1], [2, -1], 2)
  call drive_c4_2([5, 4], [5, 2], [1, 3], [-1, 1], 1)
  call drive_c4_2([5, 4], [5, 2], [1, 3], [-1, 1], 2)
  call drive_c4_2([3, 4], [1, 1], [3, 0], [1, 1], 1)
  call drive_c4_2([3, 4], [1, 1], [3, 0], [1, 1], 2)
  call drive_c4_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 1)
  call drive_c4_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 2)
  call drive_c4_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 3)
  call drive_c4_3([3, 4, 2], [1, 4, 1], [3, 1, 2], [1, -1, 1], 2)
  call drive_c4_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 1)
  call drive_c4_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 4)
  call drive_c4_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 7)
  call drive_c4_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 2)
  call drive_c4_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 6)
  call drive_c8_1([10], [10], [1], [-3], 1)
  call drive_c8_1([5], [1], [5], [1], 1)
  call drive_c8_1([4], [3], [2], [1], 1)
  call drive_c8_2([6, 5], [1, 1], [6, 5], [1, 1], 1)
  call drive_c8_2([6, 5], [1, 1], [6, 5], [1, 1], 2)
  call drive_c8_2([5, 4], [1, 4], [5, 1], [2, -1], 1)
  call drive_c8_2([5, 4], [1, 4], [5, 1], [2, -1], 2)
  call drive_c8_2([5, 4], [5, 2], [1, 3], [-1, 1], 1)
  call drive_c8_2([5, 4], [5, 2], [1, 3], [-1, 1], 2)
  call drive_c8_2([3, 4], [1, 1], [3, 0], [1, 1], 1)
  call drive_c8_2([3, 4], [1, 1], [3, 0], [1, 1], 2)
  call drive_c8_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 1)
  call drive_c8_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 2)
  call drive_c8_3([4, 3, 5], [4, 1, 5], [1, 3, 1], [-2, 1, -2], 3)
  call drive_c8_3([3, 4, 2], [1, 4, 1], [3, 1, 2], [1, -1, 1], 2)
  call drive_c8_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 1)
  call drive_c8_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 4)
  call drive_c8_7([3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], [3, 2, 2, 1, 2, 3, 2], [1, 1, 1, 1, 1, 1, 1], 7)
  call drive_c8_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 2)
  call drive_c8_7([3, 2, 2, 1, 2, 3, 2], [3, 2, 1, 1, 2, 3, 1], [1, 1, 2, 1, 1, 1, 2], [-1, -1, 1, 1, -1, -2, 1], 6)
end program reductions_oracle
