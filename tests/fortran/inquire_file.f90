! INQUIRE as programs use it: whether a file exists before it is opened, what a unit is
! connected to, where a direct-access file stands, and a specifier this run-time library
! does not have. LOGICAL results are gfortran's 1 and 0.
program inquire_file
  implicit none
  logical :: there, opened, named
  integer :: number, next, ios, bytes
  character(len=200) :: name, msg
  character(len=12) :: access, form, action, sequential, position

  inquire (file='data.txt', exist=there)
  print '(A,L2)', 'before OPEN, exists:', there
  open (30, file='data.txt', status='new')
  inquire (file='data.txt', exist=there, opened=opened, number=number)
  print '(A,2L2,I3,2I2)', 'after OPEN:', there, opened, number, transfer(there, 0), transfer(opened, 0)
  inquire (30, opened=opened, named=named, name=name, access=access, form=form, action=action, &
           sequential=sequential, position=position)
  print '(2L2,1X,A)', opened, named, trim(name)
  print '(5(A,1X))', trim(access), trim(form), trim(action), trim(sequential), trim(position)
  write (30, '(A)') 'x'
  inquire (30, nextrec=next)
  print '(A,I0)', 'NEXTREC of a sequential file: ', next
  inquire (31, opened=opened, exist=there, number=number, access=access)
  print '(A,2L2,I3,1X,A)', 'unit 31:', opened, there, number, trim(access)
  inquire (30, size=bytes, iostat=ios, iomsg=msg)
  print '(I0,1X,A)', ios, trim(msg)

  open (32, file='d.bin', access='direct', form='unformatted', recl=4)
  write (32, rec=3) 7
  inquire (32, nextrec=next, access=access, form=form)
  print '(A,I0,2(1X,A))', 'direct: NEXTREC=', next, trim(access), trim(form)
  close (32, status='delete')
  close (30, status='delete')
  inquire (file='data.txt', exist=there)
  print '(A,L2)', 'after CLOSE (STATUS=''DELETE''), exists:', there
end program inquire_file
