! A program compiled with its own maximum subrecord length (and the 4-byte record markers
! the library writes): unformatted sequential statements are refused by name.
program subrecord_length
  implicit none
  integer :: ios, k
  character(len=160) :: msg

  open (41, file='m.bin', form='unformatted', status='replace')
  write (41, iostat=ios, iomsg=msg) 1
  print '(I0, 2A)', ios, ' ', trim(msg)
  read (41, iostat=ios, iomsg=msg) k
  print '(I0, 2A)', ios, ' ', trim(msg)
  close (41, status='delete')
end program subrecord_length
