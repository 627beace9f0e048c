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

  subroutine bits_1(count)
    integer, intent(in) :: count
    integer(1) :: i, j, to, r
    integer :: pos, len, shift, size, topos, n
    do n = 1, count
      i = transfer(random_bits(), 0_1)
      j = transfer(random_bits(), 0_1)
      pos = below(8)
      len = below(8 - pos + 1)
      write (*, '(a,*(1x,i0))') 'ibits', 1, i, pos, len, ibits(i, pos, len)
      write (*, '(a,*(1x,i0))') 'ibset', 1, i, pos, ibset(i, pos)
      write (*, '(a,*(1x,i0))') 'ibclr', 1, i, pos, ibclr(i, pos)
      write (*, '(a,*(1x,i0))') 'btest', 1, i, pos, merge(1, 0, btest(i, pos))
      shift = below(2 * 8 + 1) - 8
      write (*, '(a,*(1x,i0))') 'ishft', 1, i, shift, ishft(i, shift)
      size = 1 + below(8)
      shift = below(2 * size + 1) - size
      write (*, '(a,*(1x,i0))') 'ishftc', 1, i, shift, size, ishftc(i, shift, size)
      shift = below(2 * 8 + 1) - 8
      write (*, '(a,*(1x,i0))') 'ishftc', 1, i, shift, 8, ishftc(i, shift)
      topos = below(8 - len + 1)
      to = j
      call mvbits(i, pos, len, to, topos)
      write (*, '(a,*(1x,i0))') 'mvbits', 1, i, pos, len, j, topos, to
      write (*, '(a,*(1x,i0))') 'iand', 1, i, j, iand(i, j)
      write (*, '(a,*(1x,i0))') 'ior', 1, i, j, ior(i, j)
      write (*, '(a,*(1x,i0))') 'ieor', 1, i, j, ieor(i, j)
      write (*, '(a,*(1x,i0))') 'not', 1, i, not(i)
    end do
  end subroutine

  subroutine bits_2(count)
    integer, intent(in) :: count
    integer(2) :: i, j, to, r
    integer :: pos, len, shift, size, topos, n
    do n = 1, count
      i = transfer(random_bits(), 0_2)
      j = transfer(random_bits(), 0_2)
      pos = below(16)
      len = below(16 - pos + 1)
      write (*, '(a,*(1x,i0))') 'ibits', 2, i, pos, len, ibits(i, pos, len)
      write (*, '(a,*(1x,i0))') 'ibset', 2, i, pos, ibset(i, pos)
      write (*, '(a,*(1x,i0))') 'ibclr', 2, i, pos, ibclr(i, pos)
      write (*, '(a,*(1x,i0))') 'btest', 2, i, pos, merge(1, 0, btest(i, pos))
      shift = below(2 * 16 + 1) - 16
      write (*, '(a,*(1x,i0))') 'ishft', 2, i, shift, ishft(i, shift)
      size = 1 + below(16)
      shift = below(2 * size + 1) - size
      write (*, '(a,*(1x,i0))') 'ishftc', 2, i, shift, size, ishftc(i, shift, size)
      shift = below(2 * 16 + 1) - 16
      write (*, '(a,*(1x,i0))') 'ishftc', 2, i, shift, 16, ishftc(i, shift)
      topos = below(16 - len + 1)
      to = j
      call mvbits(i, pos, len, to, topos)
      write (*, '(a,*(1x,i0))') 'mvbits', 2, i, pos, len, j, topos, to
      write (*, '(a,*(1x,i0))') 'iand', 2, i, j, iand(i, j)
      write (*, '(a,*(1x,i0))') 'ior', 2, i, j, ior(i, j)
      write (*, '(a,*(1x,i0))') 'ieor', 2, i, j, ieor(i, j)
      write (*, '(a,*(1x,i0))') 'not', 2, i, not(i)
    end do
  end subroutine

  subroutine bits_4(count)
    integer, intent(in) :: count
    integer(4) :: i, j, to, r
    integer :: pos, len, shift, size, topos, n
    do n = 1, count
      i = transfer(random_bits(), 0_4)
      j = transfer(random_bits(), 0_4)
      pos = below(32)
      len = below(32 - pos + 1)
      write (*, '(a,*(1x,i0))') 'ibits', 4, i, pos, len, ibits(i, pos, len)
      write (*, '(a,*(1x,i0))') 'ibset', 4, i, pos, ibset(i, pos)
      write (*, '(a,*(1x,i0))') 'ibclr', 4, i, pos, ibclr(i, pos)
      write (*, '(a,*(1x,i0))') 'btest', 4, i, pos, merge(1, 0, btest(i, pos))
      shift = below(2 * 32 + 1) - 32
      write (*, '(a,*(1x,i0))') 'ishft', 4, i, shift, ishft(i, shift)
      size = 1 + below(32)
      shift = below(2 * size + 1) - size
      write (*, '(a,*(1x,i0))') 'ishftc', 4, i, shift, size, ishftc(i, shift, size)
      shift = below(2 * 32 + 1) - 32
      write (*, '(a,*(1x,i0))') 'ishftc', 4, i, shift, 32, ishftc(i, shift)
      topos = below(32 - len + 1)
      to = j
      call mvbits(i, pos, len, to, topos)
      write (*, '(a,*(1x,i0))') 'mvbits', 4, i, pos, len, j, topos, to
      write (*, '(a,*(1x,i0))') 'iand', 4, i, j, iand(i, j)
      write (*, '(a,*(1x,i0))') 'ior', 4, i, j, ior(i, j)
      write (*, '(a,*(1x,i0))') 'ieor', 4, i, j, ieor(i, j)
      write (*, '(a,*(1x,i0))') 'not', 4, i, not(i)
    end do
  end subroutine

  subroutine bits_8(count)
    integer, intent(in) :: count
    integer(8) :: i, j, to, r
    integer :: pos, len, shift, size, topos, n
    do n = 1, count
      i = transfer(random_bits(), 0_8)
      j = transfer(random_bits(), 0_8)
      pos = below(64)
      len = below(64 - pos + 1)
      write (*, '(a,*(1x,i0))') 'ibits', 8, i, pos, len, ibits(i, pos, len)
      write (*, '(a,*(1x,i0))') 'ibset', 8, i, pos, ibset(i, pos)
      write (*, '(a,*(1x,i0))') 'ibclr', 8, i, pos, ibclr(i, pos)
      write (*, '(a,*(1x,i0))') 'btest', 8, i, pos, merge(1, 0, btest(i, pos))
      shift = below(2 * 64 + 1) - 64
      write (*, '(a,*(1x,i0))') 'ishft', 8, i, shift, ishft(i, shift)
      size = 1 + below(64)
      shift = below(2 * size + 1) - size
      write (*, '(a,*(1x,i0))') 'ishftc', 8, i, shift, size, ishftc(i, shift, size)
      shift = below(2 * 64 + 1) - 64
      write (*, '(a,*(1x,i0))') 'ishftc', 8, i, shift, 64, ishftc(i, shift)
      topos = below(64 - len + 1)
      to = j
      call mvbits(i, pos, len, to, topos)
      write (*, '(a,*(1x,i0))') 'mvbits', 8, i, pos, len, j, topos, to
      write (*, '(a,*(1x,i0))') 'iand', 8, i, j, iand(i, j)
      write (*, '(a,*(1x,i0))') 'ior', 8, i, j, ior(i, j)
      write (*, '(a,*(1x,i0))') 'ieor', 8, i, j, ieor(i, j)
      write (*, '(a,*(1x,i0))') 'not', 8, i, not(i)
    end do
  end subroutine
end module bit_drivers

program bits_oracle
  use bit_drivers
  implicit none
  call bits_1(200)
  call bits_2(200)
  call bits_4(200)
  call bits_8(200)
end program bits_oracle
