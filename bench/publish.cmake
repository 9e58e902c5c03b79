paike_bench(bench_publish bench_publish.cpp LIBS paike_output)
