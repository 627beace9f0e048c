! A READ past the end of a file with neither END= nor IOSTAT=: the library shows its
! diagnostic and ends the program.
program end_of_file
  implicit none
  integer :: a, b
  open (50, file='one-line.dat', status='replace')
  write (50, *) 1, 2
  close (50)
  open (50, file='one-line.dat', status='old')
  read (50, *) a, b
  print *, 'first line:', a, b
  read (50, *) a, b
  print *, 'never reached'
end program end_of_file
