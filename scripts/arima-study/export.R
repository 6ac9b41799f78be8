# Exports the panel of the automatic ARIMA study: series of R's datasets package and
# simulated ones, yearly, quarterly and monthly, each split into a training part and the
# held-out last h values, with the peer tool's forecasts (forecast::auto.arima, ets and
# thetaf, defaults).
# For measurement only: nothing in the build or the tests runs R.
#   Rscript export.R OUTDIR
suppressMessages(library(forecast))
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args) > 0) args[1] else "arima-study-data"
dir.create(out, showWarnings = FALSE, recursive = TRUE)

write_values <- function(x, file) writeLines(format(as.numeric(x), digits = 15, scientific = FALSE, trim = TRUE), file)
horizon <- c(yearly = 6, quarterly = 8, monthly = 18)
period <- c(yearly = 1, quarterly = 4, monthly = 12)

rows <- list()
study <- function(name, x, category) {
  x <- as.numeric(x)
  x <- x[!is.na(x)]
  if (length(x) > 600) x <- tail(x, 600)
  h <- horizon[[category]]
  m <- period[[category]]
  # Short series keep at least 8 training values.
  if (length(x) - h < 8) h <- length(x) - 8
  n <- length(x) - h
  train <- ts(x[1:n], frequency = m)
  test <- x[(n + 1):(n + h)]
  tag <- paste0(category, "-", name)
  write_values(train, file.path(out, paste0(tag, ".train")))
  write_values(test, file.path(out, paste0(tag, ".test")))
  fit <- auto.arima(train)
  write_values(forecast(fit, h = h)$mean, file.path(out, paste0(tag, ".r")))
  write_values(forecast(ets(train), h = h)$mean, file.path(out, paste0(tag, ".ets")))
  write_values(thetaf(train, h = h)$mean, file.path(out, paste0(tag, ".theta")))
  rows[[length(rows) + 1]] <<- data.frame(category = category, name = name, freq = m, n = n, h = h,
                                          r_model = paste(arimaorder(fit), collapse = " "),
                                          stringsAsFactors = FALSE)
}

yearly <- list(Nile = Nile, LakeHuron = LakeHuron, lynx = lynx, sunspot.year = sunspot.year,
               airmiles = airmiles, discoveries = discoveries, nhtemp = nhtemp, uspop = uspop,
               WWWusage = WWWusage, BJsales = BJsales, lh = lh, treering = treering)
quarterly <- list(JohnsonJohnson = JohnsonJohnson, UKgas = UKgas, austres = austres,
                  presidents = presidents, woolyrnq = woolyrnq, qauselec = window(AirPassengers, 1949, c(1949, 12)))
quarterly$qauselec <- NULL
monthly <- list(AirPassengers = AirPassengers, co2 = co2, nottem = nottem, USAccDeaths = USAccDeaths,
                UKDriverDeaths = UKDriverDeaths, ldeaths = ldeaths, mdeaths = mdeaths, fdeaths = fdeaths,
                sunspots = sunspots, wineind = wineind, gas = gas)
for (nm in names(yearly)) study(nm, yearly[[nm]], "yearly")
for (nm in names(quarterly)) study(nm, quarterly[[nm]], "quarterly")
for (nm in names(monthly)) study(nm, monthly[[nm]], "monthly")

# Simulated series: random orders, positive levels, some with a trend, some short.
set.seed(20261219)
simulate <- function(category, count) {
  m <- period[[category]]
  for (i in seq_len(count)) {
    n <- switch(category, yearly = sample(c(14, 20, 30, 45, 60), 1), quarterly = sample(c(16, 24, 40, 60), 1),
                monthly = sample(c(48, 72, 108, 144), 1)) + horizon[[category]]
    p <- sample(0:2, 1); q <- sample(0:2, 1); d <- sample(0:1, 1)
    ar <- if (p > 0) runif(p, -0.5, 0.5) / p else numeric(0)
    ma <- if (q > 0) runif(q, -0.6, 0.6) else numeric(0)
    x <- arima.sim(list(order = c(p, d, q), ar = ar, ma = ma), n = n - d)
    x <- as.numeric(x) + if (runif(1) < 0.5) 0.3 * seq_along(x) else 0
    if (m > 1) x <- x + runif(1, 1, 4) * sin(2 * pi * seq_along(x) / m + runif(1, 0, 2 * pi))
    study(sprintf("sim%02d", i), 100 + 5 * x, category)
  }
}
simulate("yearly", 30)
simulate("quarterly", 30)
simulate("monthly", 30)
write.csv(do.call(rbind, rows), file.path(out, "panel.csv"), row.names = FALSE, quote = FALSE)
