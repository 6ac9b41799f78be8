# R's forecast::auto.arima on the series of a batch table, spread over cores with
# parallel::mclapply: the peer figure of bench/batch-throughput, measured once by hand.
#
#   Rscript bench/batch-r.R TABLE.csv CORES [seasonal]
# Prints series per second and per core. "seasonal" gives each series frequency 12.
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(forecast))
library(parallel)
table <- read.csv(args[1], colClasses = c("character", "character", "numeric"))
cores <- as.integer(args[2])
seasonal <- length(args) > 2 && args[3] == "seasonal"
series <- split(table$value, factor(table$id, levels = unique(table$id)))
fit <- function(v) {
  tryCatch({
    if (any(is.na(v)) || length(v) < 4) return(NULL)
    m <- auto.arima(ts(v, frequency = if (seasonal) 12 else 1))
    forecast(m, h = 12, level = c(80, 95))$mean
  }, error = function(e) NULL)
}
t <- system.time(res <- mclapply(series, fit, mc.cores = cores))[["elapsed"]]
n <- length(series)
cat(sprintf("R auto.arima%s: %d series on %d cores in %.2f s, %.2f series/s, %.2f per core\n",
            if (seasonal) " (frequency 12)" else "", n, cores, t, n / t, n / t / cores))
