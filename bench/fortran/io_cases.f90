! Timed I/O cases for the side-by-side benchmark: io_cases <case> <count>. Each case times
! its loop with SYSTEM_CLOCK and prints "seconds <t>" and "check <value>" for comparison.
program io_cases
  implicit none
  character(len=32) :: which, arg
  integer :: n, i, rec
  integer(8) :: t0, t1, rate
  real(8) :: x, total
  real(8), allocatable :: big(:), vals(:)
  character(len=25) :: cell
  integer(8) :: chars

  call get_command_argument(1, which)
  call get_command_argument(2, arg)
  read (arg, *) n
  total = 0
  chars = 0
  ! The values are made before the clock starts, so that only the I/O is timed.
  allocate (vals(n))
  do i = 1, n
    vals(i) = sin(real(i, 8)) * 10.0d0 ** mod(i, 7) + real(i, 8) * 1.0d-3
  end do
  select case (trim(which))
  case ('es_write', 'f_write', 'list_write')
    open (10, file=trim(which) // '.txt', status='replace')
    call system_clock(t0, rate)
    if (which == 'es_write') then
      do i = 1, n
        write (10, '(ES25.16)') vals(i)
      end do
    else if (which == 'f_write') then
      do i = 1, n
        write (10, '(F20.6)') vals(i)
      end do
    else
      do i = 1, n
        write (10, *) vals(i)
      end do
    end if
    call system_clock(t1)
    close (10)
    total = n
  case ('es_read', 'f_read', 'list_read')
    open (10, file=which(1:index(which, '_')) // 'write.txt', status='old')
    call system_clock(t0, rate)
    if (which == 'es_read') then
      do i = 1, n
        read (10, '(ES25.16)') x
        total = total + x
      end do
    else if (which == 'f_read') then
      do i = 1, n
        read (10, '(F20.6)') x
        total = total + x
      end do
    else
      do i = 1, n
        read (10, *) x
        total = total + x
      end do
    end if
    call system_clock(t1)
    close (10)
  case ('internal_write')
    call system_clock(t0, rate)
    do i = 1, n
      write (cell, '(ES25.16)') vals(i)
      chars = chars + ichar(cell(21:21)) + ichar(cell(3:3))
    end do
    call system_clock(t1)
    total = real(chars, 8)
  case ('unf_write', 'unf_read')
    allocate (big(100000))
    if (which == 'unf_write') then
      open (10, file='unf.bin', form='unformatted', status='replace')
      call system_clock(t0, rate)
      do rec = 1, n
        big = rec
        write (10) big
      end do
      call system_clock(t1)
      total = n
    else
      open (10, file='unf.bin', form='unformatted', status='old')
      call system_clock(t0, rate)
      do rec = 1, n
        read (10) big
        total = total + big(1) + big(size(big))
      end do
      call system_clock(t1)
    end if
    close (10)
  case default
    error stop 'unknown case'
  end select
  write (*, '(A, F12.6)') 'seconds ', real(t1 - t0, 8) / real(rate, 8)
  write (*, '(A, ES25.16)') 'check ', total
end program io_cases
