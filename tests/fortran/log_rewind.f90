! A state file rewritten by each pass of a program: REWIND, then the newest lines, which
! end the file; a reader rewinds to show it; ENDFILE keeps only what was read.
program log_rewind
  implicit none
  integer :: pass, i, ios
  character(len=30) :: line

  open (40, file='result.txt', status='replace')
  do pass = 1, 3
    rewind (40)
    do i = 1, 5 - pass
      write (40, '(A,I0,A,I0)') 'pass ', pass, ' line ', i
    end do
  end do
  rewind (40)
  do
    read (40, '(A)', iostat=ios) line
    if (ios /= 0) exit
    print '(A)', trim(line)
  end do

  rewind (40)
  read (40, '(A)') line
  endfile (40)
  rewind (40)
  do
    read (40, '(A)', iostat=ios) line
    if (ios /= 0) exit
    print '(A,A)', 'kept: ', trim(line)
  end do
  print '(A,I0)', 'then iostat ', ios
  close (40)
end program log_rewind
