paike_bench(bench_import bench_import.cpp LIBS paike_import Qt6::Test)
