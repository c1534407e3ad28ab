taldrin_fuzz(fuzz_releaseliste releaseliste.cpp CORPUS releaseliste_seeds LIBS taldrin_freigabe Qt6::Core)
