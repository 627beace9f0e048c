! Expected values of 64-bit integer arithmetic and of bit fields from gfortran's own
! INTEGER(8) operations, MOD, MODULO, SHIFTL, SHIFTA, SHIFTR, IBITS and MVBITS. One line a
! call: the operation, the operands and the result, in decimal.
#include "oracle_lines.inc"

program support64_oracle
  use oracle_lines
  implicit none
  integer(8) :: a, b, w, v
  integer :: n, shift, offset, size
  do n = 1, 400
    a = random64(63)
    b = random64(1 + below(62))
    if (b == 0) b = 7
    write (*, '(a,*(1x,i0))') 'divide', a, b, a / b
    write (*, '(a,*(1x,i0))') 'remainder', a, b, mod(a, b)
    write (*, '(a,*(1x,i0))') 'modulo', a, b, modulo(a, b)
    a = random64(31)
    b = random64(31)
    write (*, '(a,*(1x,i0))') 'multiply', a, b, a * b
    a = random64(63)
    shift = below(64)
    write (*, '(a,*(1x,i0))') 'shiftl', a, shift, shiftl(a, shift)
    write (*, '(a,*(1x,i0))') 'shifta', a, shift, shifta(a, shift)
    write (*, '(a,*(1x,i0))') 'shiftr', a, shift, shiftr(a, shift)
    ! A field of up to 32 bits inside a 64-bit word.
    w = random64(63)
    size = 1 + below(32)
    offset = below(65 - size)
    write (*, '(a,*(1x,i0))') 'extract', w, offset, size, ibits(w, offset, size)
    v = random64(63)
    a = w
    call mvbits(v, 0, size, a, offset)
    write (*, '(a,*(1x,i0))') 'insert', w, offset, size, v, a
  end do
contains
  ! A random value of up to `magnitude_bits` bits and a random sign.
  integer(8) function random64(magnitude_bits)
    integer, intent(in) :: magnitude_bits
    integer(8) :: bits
    bits = ior(ishft(int(below(2**30), 8), 33), ior(ishft(int(below(2**30), 8), 3), int(below(8), 8)))
    random64 = ishft(bits, magnitude_bits - 63)
    if (below(2) == 1) random64 = -random64
  end function
end program support64_oracle
