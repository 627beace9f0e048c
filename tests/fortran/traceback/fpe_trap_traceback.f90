! Compiled with -ffpe-trap=zero and debug information: the divide-by-zero diagnostic's
! traceback starts at the division (tests/programs/check_traceback.sh reads the marks).
subroutine divide(x, y)
  implicit none
  real(8), intent(inout) :: x
  real(8), intent(in) :: y
  x = x / y ! traceback 1: divide
end subroutine divide

program trap_zero
  implicit none
  real(8), volatile :: zero
  real(8) :: x
  zero = 0
  x = 1
  print *, 'dividing'
  call divide(x, zero) ! traceback 1: trap_zero
  print *, 'not reached', x
end program trap_zero
