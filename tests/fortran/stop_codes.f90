! STOP with a code: the unit's buffered output reaches its file, the code is shown and
! becomes the exit status.
program stop_codes
  implicit none
  open (61, file='result.txt', status='replace')
  write (61, '(A)') 'written before STOP'
  print '(A)', 'stopping'
  stop 3
end program stop_codes
