! Stream access: an unformatted stream file is a string of bytes that POS= addresses and
! writes overwrite in place; a formatted stream file holds text records, and POS= points
! into them. INQUIRE tells where the program stands.
program stream_access
  implicit none
  integer :: values(4), i, pos, ios
  integer(2) :: half
  real(8) :: x
  character(len=12) :: line, access, form, stream

  open (20, file='data.bin', access='stream', status='replace')
  write (20) (10 * i, i = 1, 4)
  write (20) 2.5d0
  inquire (20, pos=pos, access=access, form=form, stream=stream)
  print '(A, I0, 6A)', 'after writing: pos ', pos, ' ', trim(access), ' ', trim(form), ' stream=', trim(stream)

  ! Overwrite the third integer in place and read the file back from its start.
  write (20, pos=9) 333
  read (20, pos=1) values, x
  print '(A, 4I5, F6.2)', 'read back:', values, x

  ! Read a 2-byte integer from the middle of the second value, then go on from there.
  read (20, pos=5) half
  read (20) half
  inquire (20, pos=pos)
  print '(A, I0, A, I0)', 'half after it: ', half, ', pos ', pos

  ! Past the end of the file.
  read (20, pos=25, iostat=ios) i
  print '(A, I0)', 'beyond the end: iostat ', ios
  close (20)

  ! A formatted stream file: records, and POS= in the middle of one.
  open (21, file='text.txt', access='stream', form='formatted', status='replace')
  write (21, '(A)') 'first line'
  write (21, '(A, I3)') 'second', 2
  inquire (21, pos=pos)
  print '(A, I0)', 'formatted: pos ', pos
  read (21, '(A)', pos=4) line
  print '(3A)', '[', trim(line), ']'
  read (21, '(A)') line
  print '(3A)', '[', trim(line), ']'
  close (21)

  ! POS= on a unit that is not connected for stream access.
  open (22, file='plain.txt', status='replace')
  write (22, '(A)', pos=1, iostat=ios) 'x'
  print '(A, I0)', 'POS= on a sequential unit: iostat ', ios
  close (22, status='delete')
end program stream_access
