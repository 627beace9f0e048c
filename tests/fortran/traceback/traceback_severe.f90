! A READ past the end of a file with neither END= nor IOSTAT=, two calls deep: the
! severe diagnostic's traceback names the program's routines with the lines of their
! calls (tests/programs/check_traceback.sh reads the marks).
module reader
  implicit none
contains
  subroutine read_past_end(unit)
    integer, intent(in) :: unit
    integer :: n
    read (unit, *) n
    read (unit, *) n ! traceback 1: read_past_end
    print *, 'not reached', n
  end subroutine read_past_end
end module reader

subroutine open_and_read()
  use reader
  implicit none
  open (41, file='short.dat', status='replace')
  write (41, *) 1
  close (41)
  open (41, file='short.dat', status='old')
  call read_past_end(41) ! traceback 1: open_and_read
end subroutine open_and_read

program traceback_severe
  implicit none
  print *, 'reading'
  call open_and_read() ! traceback 1: traceback_severe
end program traceback_severe
