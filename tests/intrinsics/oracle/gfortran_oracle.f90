! gfortran's own intrinsics, callable from C, against which the tests compare the library's
! routines where both follow the language.
module gfortran_oracle
  use, intrinsic :: iso_c_binding
  implicit none
contains
  integer(c_int32_t) function gf_exponent_r(x) bind(c)
    real(c_float), value :: x
    gf_exponent_r = exponent(x)
  end function
  integer(c_int32_t) function gf_exponent_d(x) bind(c)
    real(c_double), value :: x
    gf_exponent_d = exponent(x)
  end function
  real(c_float) function gf_fraction_r(x) bind(c)
    real(c_float), value :: x
    gf_fraction_r = fraction(x)
  end function
  real(c_double) function gf_fraction_d(x) bind(c)
    real(c_double), value :: x
    gf_fraction_d = fraction(x)
  end function
  real(c_float) function gf_spacing_r(x) bind(c)
    real(c_float), value :: x
    gf_spacing_r = spacing(x)
  end function
  real(c_double) function gf_spacing_d(x) bind(c)
    real(c_double), value :: x
    gf_spacing_d = spacing(x)
  end function
  real(c_float) function gf_rrspacing_r(x) bind(c)
    real(c_float), value :: x
    gf_rrspacing_r = rrspacing(x)
  end function
  real(c_double) function gf_rrspacing_d(x) bind(c)
    real(c_double), value :: x
    gf_rrspacing_d = rrspacing(x)
  end function
  real(c_float) function gf_scale_r(x, i) bind(c)
    real(c_float), value :: x
    integer(c_int32_t), value :: i
    gf_scale_r = scale(x, i)
  end function
  real(c_double) function gf_scale_d(x, i) bind(c)
    real(c_double), value :: x
    integer(c_int32_t), value :: i
    gf_scale_d = scale(x, i)
  end function
  real(c_float) function gf_set_exponent_r(x, i) bind(c)
    real(c_float), value :: x
    integer(c_int32_t), value :: i
    gf_set_exponent_r = set_exponent(x, i)
  end function
  real(c_double) function gf_set_exponent_d(x, i) bind(c)
    real(c_double), value :: x
    integer(c_int32_t), value :: i
    gf_set_exponent_d = set_exponent(x, i)
  end function
  real(c_float) function gf_nearest_r(x, s) bind(c)
    real(c_float), value :: x, s
    gf_nearest_r = nearest(x, s)
  end function
  real(c_double) function gf_nearest_d(x, s) bind(c)
    real(c_double), value :: x, s
    gf_nearest_d = nearest(x, s)
  end function
  subroutine gf_date_and_time(zone, values) bind(c)
    character(kind=c_char) :: zone(5)
    integer(c_int32_t) :: values(8)
    character(len=5) :: z
    integer :: k
    call date_and_time(zone=z, values=values)
    do k = 1, 5
      zone(k) = z(k:k)
    end do
  end subroutine
end module
