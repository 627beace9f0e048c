! A formatted report: a table of planets with headings, fixed and scientific fields,
! and a format chosen at run time.
program report
  implicit none
  character(len=8) :: names(4) = ['Mercury ', 'Venus   ', 'Earth   ', 'Mars    ']
  real(8) :: distance_au(4) = [0.387d0, 0.723d0, 1.000d0, 1.524d0]
  real(8) :: mass_kg(4) = [3.301d23, 4.867d24, 5.972d24, 6.417d23]
  integer :: moons(4) = [0, 0, 1, 2]
  character(len=48) :: row_format
  integer :: i

  write (*, '(A)') 'Inner planets'
  write (*, '(A8, 2X, A10, 2X, A12, 2X, A5)') 'Name', 'Dist (AU)', 'Mass (kg)', 'Moons'
  write (*, '(45("-"))')
  row_format = '(A8, 2X, F10.3, 2X, ES12.4, 2X, I5)'
  do i = 1, size(names)
    write (*, row_format) names(i), distance_au(i), mass_kg(i), moons(i)
  end do
  write (*, '(45("-"))')
  write (*, '(A, F10.3, A, I0, A)') 'Mean distance', sum(distance_au) / 4, ' AU over ', &
      size(names), ' planets'
end program report
