# The archives are written by the tests' raw ZIP writer.
set(BENCH_LIBS qm_core_archive qm_test_zip)
