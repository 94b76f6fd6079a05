# BRINDLEWHEAT_CHANGELOG_DATE: BRINDLEWHEAT_RELEASE_DATE (YYYY-MM-DD) in the
# form a Debian changelog wants, "Tue, 22 Dec 2026 12:00:00 +0000". The weekday
# is worked out here (Zeller's congruence) so that the date is written once.

if(NOT BRINDLEWHEAT_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "BRINDLEWHEAT_RELEASE_DATE must be YYYY-MM-DD, not '${BRINDLEWHEAT_RELEASE_DATE}'")
endif()
set(_year ${CMAKE_MATCH_1})
set(_day_text ${CMAKE_MATCH_3})
math(EXPR _month "1${CMAKE_MATCH_2} - 100")  # 1 in front keeps 08 and 09 from reading as octal
math(EXPR _day "1${CMAKE_MATCH_3} - 100")
set(_y ${_year})
set(_m ${_month})
if(_m LESS 3)
  math(EXPR _m "${_m} + 12")
  math(EXPR _y "${_y} - 1")
endif()
# 0 is Saturday.
math(EXPR _weekday "(${_day} + (13 * (${_m} + 1)) / 5 + ${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400) % 7")
set(_weekdays Sat Sun Mon Tue Wed Thu Fri)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _weekdays ${_weekday} _weekday_name)
math(EXPR _month_index "${_month} - 1")
list(GET _months ${_month_index} _month_name)
set(BRINDLEWHEAT_CHANGELOG_DATE "${_weekday_name}, ${_day_text} ${_month_name} ${_year} 12:00:00 +0000")
