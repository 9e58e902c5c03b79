paike_bench(bench_views bench_views.cpp LIBS paike_views_ui Qt6::Test)
target_compile_definitions(bench_views PRIVATE PAIKE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
