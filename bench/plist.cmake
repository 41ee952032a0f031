# The property-list benchmark times libplist alongside our codec.
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET libplist-2.0)
set(BENCH_LIBS qm_platform PkgConfig::LIBPLIST)
