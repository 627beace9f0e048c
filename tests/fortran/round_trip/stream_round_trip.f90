! Stream files as one program writes and reads them, built once with plain gfortran and
! once for VORNMD: "write" makes data.bin (unformatted) and text.txt (formatted), "read"
! prints what data.bin holds, "read-text" what text.txt holds.
program stream_round_trip
  implicit none
  character(len=16) :: mode

  call get_command_argument(1, mode)
  select case (mode)
  case ('write')
    call write_files()
  case ('read')
    call read_data()
  case ('read-text')
    call read_text()
  case default
    print '(A)', 'usage: stream_round_trip write | read | read-text'
  end select

contains

  subroutine write_files()
    integer(1) :: b
    integer(2) :: h
    integer(4) :: i(3)
    integer(8) :: l
    real(4) :: r
    real(8) :: d
    real(16) :: q
    complex(8) :: z
    logical :: t
    character(len=5) :: s

    b = -5
    h = 1234
    i = [1, -2, 300000]
    l = 123456789012_8
    r = 1.5
    d = -2.25d0
    q = 1.0_16 / 3.0_16
    z = (0.5d0, -0.75d0)
    t = .true.
    s = 'hello'
    open (10, file='data.bin', access='stream', status='replace')
    write (10) b, h, i, l
    write (10) r, d, q, z
    write (10) t, s
    ! The second element of i, in place: bytes 8 to 11.
    write (10, pos=8) -20
    close (10)

    open (11, file='text.txt', access='stream', form='formatted', status='replace')
    write (11, '(A)') 'first line'
    write (11, '(I5, F8.3)') 42, 3.25
    write (11, '(A)') 'last'
    close (11)
  end subroutine write_files

  subroutine read_data()
    integer(1) :: b
    integer(2) :: h
    integer(4) :: i(3), k
    integer(8) :: l
    real(4) :: r
    real(8) :: d
    real(16) :: q
    complex(8) :: z
    logical :: t
    character(len=5) :: s
    integer :: pos, size_at_end

    open (10, file='data.bin', access='stream', status='old', action='read')
    read (10) b, h, i, l
    read (10) r, d, q, z
    read (10) t, s
    inquire (10, pos=size_at_end)
    print '(A, I5, I7, 3I8, I14)', 'integers:', b, h, i, l
    print '(A, F6.2, F7.3, 2F7.3)', 'reals:', r, d, z
    print '(A, L2)', 'REAL(16) one third:', q == 1.0_16 / 3.0_16
    print '(A, L2, 2A)', 'logical and text:', t, ' ', s
    print '(A, I0)', 'position at the end: ', size_at_end
    ! Random access to the third integer and to the text.
    read (10, pos=12) k
    print '(A, I0)', 'third integer again: ', k
    pos = size_at_end - 5
    read (10, pos=pos) s
    print '(2A)', 'text again: ', s
    close (10)
  end subroutine read_data

  subroutine read_text()
    character(len=20) :: line
    integer :: n, ios
    real :: x

    open (11, file='text.txt', access='stream', form='formatted', status='old', action='read')
    read (11, '(A)') line
    print '(3A)', '[', trim(line), ']'
    read (11, '(I5, F8.3)') n, x
    print '(I0, F7.2)', n, x
    read (11, '(A)') line
    print '(3A)', '[', trim(line), ']'
    read (11, '(A)', iostat=ios) line
    print '(A, L2)', 'end of file:', ios < 0
    close (11)
  end subroutine read_text

end program stream_round_trip
