! NAMELIST on VORNMD: a group written to a file (compared byte for byte) and read back into
! cleared variables, then a hand-written group with comments, repeat counts and a partial
! array read from standard input; LOGICAL values read are gfortran's own true and false.
program namelist_io
  implicit none
  type point
    integer :: id
    real :: xy(2)
  end type
  integer :: n = 42, grid(2, 3)
  real(8) :: ratio = 0.125d0
  complex :: z = (1.5, -2.0)
  logical :: ok(3) = [.true., .false., .true.]
  character(len=8) :: label = "it's ok"
  type(point) :: corner(2)
  namelist /saved/ n, grid, ratio, z, ok, label, corner

  integer :: steps = -1
  real :: weights(5) = 1.0
  logical :: flags(3) = .false.
  character(len=12) :: title = 'none'
  namelist /run/ title, steps, weights, flags
  integer :: ios

  grid = reshape([1, 1, 1, 4, 5, 6], [2, 3])
  corner(1) = point(1, [0.5, 0.5])
  corner(2) = point(2, [-1.0, 2.0])
  open (10, file='result.txt', delim='apostrophe')
  write (10, nml=saved)
  close (10)

  n = 0; grid = 0; ratio = 0; z = 0; ok = .false.; label = ''
  corner = point(0, [0.0, 0.0])
  open (10, file='result.txt', status='old')
  read (10, nml=saved, iostat=ios)
  close (10)
  print '(A,I0)', 'read back, iostat ', ios
  print '(I3,6I2,F7.3,2F6.2,3L2,1X,A)', n, grid, ratio, z, ok, label
  print '(2(I2,2F6.2))', corner
  print '(3L2)', .not. ok

  read (*, nml=run)
  print '(A,A,A,I0)', 'title "', trim(title), '", steps ', steps
  print '(5F6.2)', weights
  print '(3L2)', flags, .not. flags
end program namelist_io
