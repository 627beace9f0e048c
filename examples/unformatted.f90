! Writes arrays to an unformatted file and reads them back, record by record.
program unformatted
  implicit none
  integer, parameter :: n = 5
  real(8) :: a(n), b(n)
  integer :: steps(3), back(3), i

  a = [(i * 1.25d0, i = 1, n)]
  steps = [10, 20, 30]
  open (30, file='arrays.bin', form='unformatted', status='replace')
  write (30) n, a
  write (30) steps
  close (30)

  open (30, file='arrays.bin', form='unformatted', status='old')
  read (30) i, b
  read (30) back
  close (30, status='delete')
  print *, 'count read back:', i
  print '(5F8.3)', b
  print *, 'steps read back:', back
  if (all(a == b) .and. all(steps == back)) print *, 'round trip exact'
end program unformatted
