! A program compiled for 8-byte record markers: unformatted sequential statements are
! refused by name, since the library writes 4-byte length words; formatted, direct-access
! and stream statements, which have no record markers, still work.
program record_marker_8
  implicit none
  integer :: ios, k
  character(len=160) :: msg

  open (41, file='m.bin', form='unformatted', status='replace')
  write (41, iostat=ios, iomsg=msg) 1
  print '(I0, 2A)', ios, ' ', trim(msg)
  close (41, status='delete')
  open (42, file='d.bin', form='unformatted', access='direct', recl=4, status='replace')
  write (42, rec=1) 5
  read (42, rec=1) k
  close (42, status='delete')
  print *, 'direct access:', k
  open (43, file='s.bin', access='stream', status='replace')
  write (43) 7
  read (43, pos=1) k
  close (43, status='delete')
  print *, 'stream access:', k
  open (41, file='m.bin', form='unformatted', status='replace')
  write (41) 2
  print *, 'not reached'
end program record_marker_8
