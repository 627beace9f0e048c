! A READ past the end of a file with neither END= nor IOSTAT= ends the program with the
! library's diagnostic and its exit status.
program eof_unhandled
  implicit none
  integer :: n
  open (41, file='short.dat', status='replace')
  write (41, *) 1
  close (41)
  open (41, file='short.dat', status='old')
  read (41, *) n
  print *, 'read', n
  read (41, *) n
  print *, 'not reached'
end program eof_unhandled
