! One case of the sequential benchmark, timed: OPEN, 10**6 statements of one REAL(8) each,
! CLOSE, on a formatted file (libgfortran buffers disk files unless told otherwise).
! Usage: seq_rw <case> <folder>, where case is es_write, es_read, list_write or list_read;
! prints the case, its elapsed seconds and its processor seconds.
! The values are those bench/bench_sequential.cpp makes (the same IEEE operations).
program seq_rw
  implicit none
  integer, parameter :: n = 1000000
  real(8), parameter :: scales(8) = [1d-30, 1d-7, 1d-2, 1d0, 3d0, 1d5, 1d12, 1d33]
  real(8), allocatable :: v(:)
  real(8) :: x
  integer(8) :: s, t0, t1, rate
  real(8) :: c0, c1
  integer :: i, bad
  character(len=32) :: which
  character(len=512) :: folder, path

  call get_command_argument(1, which)
  call get_command_argument(2, folder)
  allocate (v(n))
  s = 12345
  do i = 1, n
    s = mod(s * 48271_8, 2147483647_8)
    v(i) = (real(s, 8) / 2147483647d0 - 0.5d0) * scales(mod(i - 1, 8) + 1)
  end do
  if (which(1:3) == 'es_') then
    path = trim(folder) // '/es.txt'
  else
    path = trim(folder) // '/list.txt'
  end if

  bad = 0
  call system_clock(t0, rate)
  call cpu_time(c0)
  select case (which)
  case ('es_write')
    open (10, file=path, form='formatted', status='replace')
    do i = 1, n
      write (10, '(ES25.16)') v(i)
    end do
    close (10)
  case ('es_read')
    open (10, file=path, form='formatted', status='old')
    do i = 1, n
      read (10, '(ES25.16)') x
      if (x /= v(i)) bad = bad + 1
    end do
    close (10)
  case ('list_write')
    open (10, file=path, form='formatted', status='replace')
    do i = 1, n
      write (10, *) v(i)
    end do
    close (10)
  case ('list_read')
    open (10, file=path, form='formatted', status='old')
    do i = 1, n
      read (10, *) x
      if (abs(x - v(i)) > 1d-14 * abs(v(i))) bad = bad + 1
    end do
    close (10)
  case default
    print '(A)', 'unknown case ' // trim(which)
    stop 2
  end select
  call cpu_time(c1)
  call system_clock(t1)
  if (bad /= 0) then
    print '(A, I0, A)', 'values read differ from the values written: ', bad, ' values'
    stop 1
  end if
  print '(A, 2(1X, F10.6))', trim(which), real(t1 - t0, 8) / real(rate, 8), c1 - c0
end program seq_rw
