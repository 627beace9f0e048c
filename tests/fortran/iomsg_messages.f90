! IOMSG= receives the message that the diagnostic would show: the text with the unit and
! the file filled in, without the severity prefix and the number.
program iomsg_messages
  implicit none
  integer :: ios, n
  character(len=120) :: msg
  character(len=14) :: short
  character(len=10) :: text

  ! A file that is not there: the message names the file OPEN looked for.
  open (40, file='no-such-file.dat', status='old', iostat=ios, iomsg=msg)
  print '(I0, 2A)', ios, ' ', trim(msg)

  ! Internal files are named by their kind of statement.
  text = '1 x'
  read (text, *, iostat=ios, iomsg=msg) n, n
  print '(I0, 2A)', ios, ' ', trim(msg)

  ! End of file and end of record.
  open (41, file='one.dat', status='replace')
  write (41, '(A)') '7'
  rewind (41)
  read (41, '(I3)', advance='no', iostat=ios, iomsg=msg) n
  print '(I0, 2A)', ios, ' ', trim(msg)
  read (41, *, iostat=ios, iomsg=msg) n
  print '(I0, 2A)', ios, ' ', trim(msg)
  close (41, status='delete')

  ! IOSTAT= receives 31 while the message says what was wrong.
  open (42, file='data.bin', form='unformatted', status='replace')
  write (42, '(I3)', iostat=ios, iomsg=msg) 5
  print '(I0, 2A)', ios, ' ', trim(msg)
  close (42, status='delete')

  ! A shorter variable receives the message's beginning; a statement that succeeds
  ! leaves the variable as it was.
  open (40, file='no-such-file.dat', status='old', iostat=ios, iomsg=short)
  print '(3A)', '[', short, ']'
  write (text, '(I3)', iostat=ios, iomsg=short) 7
  print '(3A)', '[', short, ']'
end program iomsg_messages
