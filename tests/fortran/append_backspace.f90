! A log file extended the way programs often do it: read to the end of the file, step
! back over the end, and write the new lines after the old ones (with IOSTAT= and END=).
program append_backspace
  implicit none
  character(len=40) :: line
  integer :: ios, n

  open (10, file='result.txt', status='replace')
  write (10, '(A)') 'first run'
  close (10)

  open (10, file='result.txt', status='old')
  n = 0
  do
    read (10, '(A)', iostat=ios) line
    if (ios /= 0) exit
    n = n + 1
  end do
  print '(A,I0,A,I0)', 'lines read: ', n, ', iostat at the end: ', ios
  backspace (10)
  write (10, '(A)') 'second run'
  close (10)

  open (10, file='result.txt', status='old', position='rewind')
  do
    read (10, '(A)', end=10) line
  end do
10 backspace (10)
  write (10, '(A)') 'third run'
  close (10)

  open (10, file='result.txt', status='old')
  do
    read (10, '(A)', iostat=ios) line
    if (ios /= 0) exit
    print '(A)', trim(line)
  end do
  close (10)
end program append_backspace
