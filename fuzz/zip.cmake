taldrin_fuzz(fuzz_zip zip.cpp CORPUS zip_seeds LIBS taldrin_zip Qt6::Core)
