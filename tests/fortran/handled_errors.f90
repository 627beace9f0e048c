! Errors, end of file and end of record reach IOSTAT=, IOMSG=, ERR=, END= and EOR= as the
! language requires, and an implied-DO stops at the failing item.
program handled_errors
  implicit none
  integer :: ios, n, i, v(5)
  character(len=80) :: msg
  character(len=10) :: text

  open (31, file='missing.dat', status='old', iostat=ios, iomsg=msg)
  print '(A, I0, 2A)', 'open missing: ', ios, ' ', trim(msg)

  text = '1 2 x 4 5'
  v = 0
  read (text, *, iostat=ios) (v(i), i = 1, 5)
  print '(A, I0, A, 5I2)', 'bad item: ', ios, ' values', v

  read (text, *, err=10) n, n, n
  print *, 'not reached'
10 print '(A)', 'ERR= branch taken'

  open (32, file='two.dat', status='replace')
  write (32, '(A)') '5'
  close (32)
  open (32, file='two.dat', status='old')
  read (32, *) n
  read (32, *, end=20) n
  print *, 'not reached'
20 print '(A, I0)', 'END= branch taken after ', n
  close (32)
  open (32, file='two.dat', status='old')
  read (32, '(I3)', advance='no', eor=30) n
  print *, 'not reached'
30 print '(A, I0)', 'EOR= branch taken, value ', n
  close (32, status='delete')

  msg = 'untouched'
  write (text, '(I3)', iostat=ios, iomsg=msg) 7
  print '(A, I0, 2A)', 'success: ', ios, ' ', trim(msg)
end program handled_errors
