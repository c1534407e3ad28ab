taldrin_fuzz(fuzz_ini ini.cpp CORPUS ini_seeds LIBS taldrin_ini)
