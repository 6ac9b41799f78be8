# R's forecast::auto.arima on the series of a batch table, spread over cores with
# parallel::mclapply: the peer figure of bench/batch-throughput, measured once by hand.
#
#   Rscript bench/batch-r.R TABLE.csv CORES [seasonal | order=P,D,Q]
# Prints series per second and per core. "seasonal" gives each series frequency 12;
# "order=1,1,1" fits those orders (forecast::Arima, with a drift when D = 1) instead of
# searching, the peer of `--arima 1,1,1`.
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(forecast))
library(parallel)
table <- read.csv(args[1], colClasses = c("character", "character", "numeric"))
cores <- as.integer(args[2])
seasonal <- length(args) > 2 && args[3] == "seasonal"
order <- if (length(args) > 2 && startsWith(args[3], "order=")) as.integer(strsplit(sub("order=", "", args[3]), ",")[[1]]) else NULL
series <- split(table$value, factor(table$id, levels = unique(table$id)))
fit <- function(v) {
  tryCatch({
    if (any(is.na(v)) || length(v) < 4) return(NULL)
    m <- if (is.null(order)) auto.arima(ts(v, frequency = if (seasonal) 12 else 1))
         else Arima(ts(v), order = order, include.drift = order[2] == 1)
    forecast(m, h = 12, level = c(80, 95))$mean
  }, error = function(e) NULL)
}
t <- system.time(res <- mclapply(series, fit, mc.cores = cores))[["elapsed"]]
n <- length(series)
cat(sprintf("R %s%s: %d series on %d cores in %.2f s, %.2f series/s, %.2f per core\n",
            if (is.null(order)) "auto.arima" else paste0("Arima(", paste(order, collapse = ","), ")"),
            if (seasonal) " (frequency 12)" else "", n, cores, t, n / t, n / t / cores))
