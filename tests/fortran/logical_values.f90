! LOGICAL values read on VORNMD are gfortran's own true and false, so .NOT. and IF see them
! as the program means: scalars of each kind, whole arrays and sections, list-directed,
! formatted and internal READ.
program logical_values
  implicit none
  logical :: l, a(4)
  logical(1) :: b
  logical(2) :: h
  logical(8) :: w
  character(20) :: text = 'T F .TRUE. f'

  read (text(1:1), *) l
  if (.not. l) then
    print '(A)', 'NOT of a true value read is true'
  else
    print '(A)', 'a true value read tests true'
  end if
  read (text, *) a(1:3), b
  print '(4L2)', .not. a(1:3), .not. b
  read (text, '(L2,L2,L7,L2)') a
  print '(4L2)', .not. a
  read (text, *) h, w
  print '(2L2)', .not. h, .not. w
  print '(2I3)', transfer(l, 0), transfer(a(2), 0)
end program logical_values
