paike_bench(bench_print bench_print.cpp LIBS paike_output)
