! Expected values of the bit intrinsics from gfortran's own IBITS, IBSET, IBCLR, BTEST,
! ISHFT, ISHFTC, MVBITS, IAND, IOR, IEOR and NOT, for random integers of every kind and
! random arguments inside the ranges the standard allows. One line a call: the operation,
! the kind, the arguments and the result, all in decimal.
#include "oracle_lines.inc"

module bit_drivers
  use oracle_lines
  implicit none
contains
  ! 64 random bits.
  integer(8) function random_bits()
    random_bits = ior(ishft(int(below(2**30), 8), 34), ior(ishft(int(below(2**30), 8), 4), int(below(16), 8)))
  end function

#define K 1
#define B 8
#define BITS_OF_KIND bits_1
#include "bits_kind.inc"
#undef K
#undef B
#undef BITS_OF_KIND
#define K 2
#define B 16
#define BITS_OF_KIND bits_2
#include "bits_kind.inc"
#undef K
#undef B
#undef BITS_OF_KIND
#define K 4
#define B 32
#define BITS_OF_KIND bits_4
#include "bits_kind.inc"
#undef K
#undef B
#undef BITS_OF_KIND
#define K 8
#define B 64
#define BITS_OF_KIND bits_8
#include "bits_kind.inc"
#undef K
#undef B
#undef BITS_OF_KIND
end module bit_drivers

program bits_oracle
  use bit_drivers
  implicit none
  call bits_1(200)
  call bits_2(200)
  call bits_4(200)
  call bits_8(200)
end program bits_oracle
