! Internal files: WRITE and READ on a CHARACTER scalar, a substring and a CHARACTER array
! (one record per element, also a strided section), list-directed and formatted.
program internal_files
  implicit none
  character(len=24) :: line
  character(len=6) :: records(3)
  character(len=3) :: grid(5) = 'xxx'
  integer :: a, b, c
  real :: r

  write (line, '(I4, F8.2, A)') 12, 3.25, ' ok'
  print '(3A)', '[', line, ']'
  read (line, *) a, r
  print *, a, r
  write (line(5:10), '(I6.6)') 99
  print '(3A)', '[', line, ']'
  write (records, '(I6)') 1, 22, 333
  print '(3("<", A, ">"))', records
  read (records, '(I6)') c, b, a
  print *, a, b, c
  write (grid(1:5:2), '(I3)') 4, 5, 6
  print '(5A)', grid
  read (grid(5:1:-2), '(I3)') a, b, c
  print *, a, b, c
  write (line, *) 'list', 7
  print '(3A)', '[', line, ']'
end program internal_files
