! Records changed in place: a direct-access record read, changed and written back under
! its record number; the last line of a sequential file replaced after BACKSPACE.
program rewrite_record
  implicit none
  integer :: i, next, ios
  integer :: counts(3)
  character(len=20) :: line

  open (20, file='counts.bin', access='direct', form='unformatted', recl=12, status='replace')
  do i = 1, 4
    write (20, rec=i) i, 10 * i, 100 * i
  end do
  read (20, rec=3) counts
  counts(2) = counts(2) + 1
  write (20, rec=3) counts
  do i = 1, 4
    read (20, rec=i) counts
    print '(3I5)', counts
  end do
  inquire (20, nextrec=next)
  print '(A,I0)', 'next record: ', next
  close (20, status='delete')

  open (21, file='result.txt', status='replace')
  write (21, '(A)') 'total: 1'
  write (21, '(A)') 'status: running'
  backspace (21)
  write (21, '(A)') 'status: done'
  rewind (21)
  do
    read (21, '(A)', iostat=ios) line
    if (ios /= 0) exit
    print '(A)', trim(line)
  end do
  close (21)
end program rewrite_record
