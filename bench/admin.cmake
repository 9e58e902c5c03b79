paike_bench(bench_admin bench_admin.cpp LIBS paike_admin)
