! Reads a data file list-directed: a count, then one line per sample with a label and
! two values, until the end of the file.
program read_data
  implicit none
  character(len=10) :: label
  real :: temperature, pressure, total
  integer :: n, count

  open (20, file='samples.dat', status='replace')
  write (20, '(A)') '# station readings'
  write (20, '(A)') "'north' 12.5, 1013.2"
  write (20, '(A)') "'south'  8.0  1009.8"
  write (20, '(A)') "'east',  15.25, 1011.0   ! trailing note"
  close (20)

  open (20, file='samples.dat', status='old')
  read (20, '(A)')                 ! the heading line
  total = 0
  count = 0
  do
    read (20, *, end=100) label, temperature, pressure
    count = count + 1
    total = total + temperature
    print '(A8, F8.2, F9.1)', label, temperature, pressure
  end do
100 continue
  close (20, status='delete')
  print *, 'samples:', count, ' mean temperature:', total / count
end program read_data
