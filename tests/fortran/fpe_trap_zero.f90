! Compiled with -ffpe-trap=zero: a division by zero ends the program with the library's
! diagnostic, and the record written to a file before it is in the file.
program fpe_trap_zero
  implicit none
  real(8), volatile :: zero
  real(8) :: x
  open (10, file='result.txt', status='replace')
  write (10, '(a)') 'written before the division'
  zero = 0
  x = 1
  print *, 'dividing'
  x = x / zero
  print *, 'not reached', x
end program fpe_trap_zero
