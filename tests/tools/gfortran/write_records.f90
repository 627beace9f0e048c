! Writes records.dat: five records of an INTEGER(4) and i*20 REAL(8) values, in the byte order
! and subrecord length the program is compiled for.
program write_records
  implicit none
  integer :: i, j
  open (1, file='records.dat', form='unformatted', status='replace')
  do i = 1, 5
    write (1) i, (sqrt(real(j, 8)) * i - 1d-3 * j, j = 1, 20 * i)
  end do
  close (1)
end program write_records
