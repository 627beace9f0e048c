! Expected values of the character intrinsics from gfortran's own LLT, LLE, LGT, LGE, INDEX,
! SCAN, VERIFY (forward and backward), LEN_TRIM, TRIM, ADJUSTL and ADJUSTR, for random
! strings of a few letters, blanks and tabs. Each string is printed as its length and its
! bytes in hexadecimal ("-" for none).
#include "oracle_lines.inc"

program character_oracle
  use oracle_lines
  implicit none
  character(len=:), allocatable :: s, t
  integer :: n
  do n = 1, 600
    s = random_string(12)
    t = random_string(12)
    if (below(4) == 0) t = s // repeat(' ', below(3))
    if (below(4) == 0 .and. len(s) > 0) t = s(1 + below(len(s)):)
    write (*, '(a,1x,a,1x,a,4(1x,i0))') 'compare', encoded(s), encoded(t), &
      merge(1, 0, llt(s, t)), merge(1, 0, lle(s, t)), merge(1, 0, lgt(s, t)), merge(1, 0, lge(s, t))
    t = random_string(3)
    if (below(3) == 0 .and. len(s) > 0) t = s(1 + below(len(s)):min(len(s), 2 + below(3)))
    write (*, '(a,1x,a,1x,a,2(1x,i0))') 'index', encoded(s), encoded(t), &
      index(s, t), index(s, t, back=.true.)
    write (*, '(a,1x,a,1x,a,2(1x,i0))') 'scan', encoded(s), encoded(t), &
      scan(s, t), scan(s, t, back=.true.)
    write (*, '(a,1x,a,1x,a,2(1x,i0))') 'verify', encoded(s), encoded(t), &
      verify(s, t), verify(s, t, back=.true.)
    write (*, '(a,1x,a,1x,i0)') 'len_trim', encoded(s), len_trim(s)
    write (*, '(a,1x,a,1x,a)') 'trim', encoded(s), encoded(trim(s))
    write (*, '(a,1x,a,1x,a)') 'adjustl', encoded(s), encoded(adjustl(s))
    write (*, '(a,1x,a,1x,a)') 'adjustr', encoded(s), encoded(adjustr(s))
  end do
contains
  function random_string(longest) result(r)
    integer, intent(in) :: longest
    character(len=:), allocatable :: r
    character(len=5), parameter :: alphabet = 'ab c' // achar(9)
    integer :: i, k
    allocate (character(len=below(longest + 1)) :: r)
    do i = 1, len(r)
      k = 1 + below(5)
      if (k == 5 .and. below(4) /= 0) k = 3  ! tabs are rarer than blanks
      r(i:i) = alphabet(k:k)
    end do
  end function

  function encoded(x) result(r)
    character(len=*), intent(in) :: x
    character(len=:), allocatable :: r
    character(len=12) :: count
    integer :: i
    write (count, '(i0)') len(x)
    r = trim(count) // ' '
    if (len(x) == 0) r = r // '-'
    do i = 1, len(x)
      write (count, '(z2.2)') ichar(x(i:i))
      r = r // count(1:2)
    end do
  end function
end program character_oracle
