! Errors caught with IOSTAT= and IOMSG=: a missing file, a bad number, the end of a file.
program iostat_demo
  implicit none
  integer :: ios, value
  character(len=120) :: message
  character(len=12) :: text = 'seven'

  open (40, file='no-such-file.dat', status='old', iostat=ios, iomsg=message)
  print '(A, I0)', 'OPEN of a missing file: iostat = ', ios
  print '(2A)', '  message: ', trim(message)

  read (text, *, iostat=ios, iomsg=message) value
  print '(A, I0)', 'READ of "seven" as an integer: iostat = ', ios
  print '(2A)', '  message: ', trim(message)

  open (40, file='empty.dat', status='replace')
  close (40)
  open (40, file='empty.dat', status='old')
  read (40, *, iostat=ios) value
  print '(A, I0)', 'READ past the end: iostat = ', ios
  close (40, status='delete')
end program iostat_demo
