! Formatted WRITE and READ on a file: edit descriptors, a run-time format, a format kept in
! a variable that changes, non-advancing output and input with SIZE= and end of record.
program formatted_io
  implicit none
  integer :: i, n, ios, got
  real(8) :: x, y
  character(len=20) :: fmt
  character(len=8) :: word
  character(len=4) :: chunk

  open (11, file='result.txt', status='replace')
  write (11, '(I5, F10.4, ES14.5, A6)') 42, 3.14159265d0, -6.02214d23, 'end'
  write (11, '(I3.3, 1X, L2, 1X, 2(F6.2, :, ","))') 7, .true., 1.5d0, -2.25d0
  fmt = '(A, I0)'
  do i = 1, 2
    write (11, fmt) 'pass ', i
    fmt = '(A, I4.2)'
  end do
  write (11, '(A)', advance='no') 'one '
  write (11, '(A)', advance='no') 'line'
  write (11, '(A)') '.'
  close (11)

  open (11, file='result.txt', status='old')
  read (11, '(I5, F10.4, ES14.5)') n, x, y
  print '(I0, 1X, F0.4, 1X, ES12.4)', n, x, y
  read (11, '(A)')
  read (11, '(A5, I1)') word, n
  print '(2A, I0)', trim(word), '|', n
  read (11, '(A5, I4)') word, n
  print '(2A, I0)', trim(word), '|', n
  read (11, '(A4)', advance='no', size=got) chunk
  print '(3A, I0)', 'chunk=', chunk, ' size=', got
  read (11, '(A8)', advance='no', size=got, iostat=ios) word
  print '(3A, I0, A, I0)', 'rest=', word, ' size=', got, ' iostat=', ios
  read (11, '(A)', iostat=ios) word
  print '(A, I0)', 'after the last record: iostat=', ios
  close (11)
end program formatted_io
