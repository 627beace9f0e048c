! Reads the five records of write_records from the file named first on the command line and
! prints every value in full.
program read_records
  implicit none
  integer :: i, k, n
  real(8) :: x(100)
  character(256) :: name
  call get_command_argument(1, name)
  open (1, file=trim(name), form='unformatted', status='old')
  do i = 1, 5
    n = 20 * i
    read (1) k, x(1:n)
    print '(I3, I4, 100ES25.16E3)', k, n, x(1:n)
  end do
  close (1)
end program read_records
