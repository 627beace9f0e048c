! A Fortran program of a user's own, its I/O on VORNMD: a line on standard output and a
! record in a file.
program hello
  implicit none
  open (10, file='hello.txt', status='replace')
  write (10, '(A, I0)') 'record ', 1
  close (10)
  print '(A)', 'Hello from VORNMD'
end program hello
