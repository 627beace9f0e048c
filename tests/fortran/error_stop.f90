! ERROR STOP with a text: the text on standard error and a failing exit status; a file
! left open is still complete.
program error_stop
  implicit none
  open (62, file='result.txt', status='replace')
  write (62, *) 'kept', 1
  error stop 'cannot continue'
end program error_stop
