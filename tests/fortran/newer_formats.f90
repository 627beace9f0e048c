! Formats of the newer standards: the unlimited format item, a group repeated for as long
! as items remain, and G0, in formats written in the program and made at run time.
program newer_formats
  implicit none
  integer :: values(6), back(6), i, ios
  character(len=40) :: fmt, line
  character(len=120) :: msg

  values = [(i * i, i = 1, 6)]
  write (*, '(*(I0, 1X))') values
  ! The colon ends the record after the last item, before the separator.
  write (*, '(A, *(I0, :, ", "))') 'squares: ', values
  ! One record however many items: no reversion into a new record.
  write (line, '(*(I3))') values
  print '(3A)', '[', trim(line), ']'
  read (line, '(*(I3))') back
  print '(A, L1)', 'read back: ', all(back == values)

  fmt = '(A, *(F5.1))'
  write (*, fmt) 'halves:', (i / 2.0, i = 1, 4)

  ! G0: integers as I0, logicals as L1, characters as A, reals with the digits of their kind.
  write (*, '(*(G0, :, 1X))') 42, .true., 'text', 0.1, 0.1d0, -2.5e-7
  fmt = '(G0, "|", G0.3)'
  write (*, fmt) 1.5d0, 1.5d0

  ! An unlimited group without a data descriptor would never end.
  fmt = '(*(1X, "x"))'
  write (*, fmt, iostat=ios, iomsg=msg) 1
  print '(I0, 2A)', ios, ' ', trim(msg)
end program newer_formats
