! List-directed WRITE of every kind of item gfortran passes: scalars of each kind, complex,
! logical, character, whole arrays, strided and 2-D sections, an empty array.
program list_output
  implicit none
  integer(1) :: i1 = -7
  integer(2) :: i2 = 300
  integer(4) :: i4 = -123456
  integer(8) :: i8 = 9000000000_8
  real(4) :: r4 = 0.1
  real(8) :: r8 = -2.5d-3
  complex(4) :: c4 = (1.0, -2.0)
  complex(8) :: c8 = (0.5d0, 4.0d0)
  logical(1) :: l1 = .true.
  logical :: l4 = .false.
  integer :: v(6) = [1, 2, 3, 4, 5, 6]
  integer :: m(2, 3)
  real(8) :: empty(0)
  character(len=5) :: names(2) = ['alpha', 'beta ']
  integer :: i
  m = reshape([(i, i = 1, 6)], [2, 3])
  print *, i1, i2, i4, i8
  print *, r4, r8
  print *, c4, c8
  print *, l1, l4, 'text', names
  print *, v
  print *, v(2:6:2), v(6:1:-2)
  print *, m(2, :)
  print *, m
  print *, empty
  print *, (v(i) * 10, i = 1, 3)
end program list_output
