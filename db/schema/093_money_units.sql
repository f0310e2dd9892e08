-- Units of money (coins and notes) a station's devices put in the cash box, as the station's own
-- journal on its disk names them until the database holds them. A unit's booking stores its id
-- here in the booking's own transaction, so a station that stops after the commit and before it
-- marked the unit done in its journal finds the unit booked when it starts again, and books it
-- once. UNIT_KIND: "coin", "bill", "coin-not-paid", "bill-not-paid"; MON_C_ID: its money type.
CREATE TABLE MONEY_UNITS (
    CLIENT_IP             VARCHAR(64) NOT NULL,
    UNIT_ID               BIGINT NOT NULL,
    UNIT_KIND             VARCHAR(16),
    MON_C_ID              INTEGER,
    BOOKED_TIME           TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_MONEY_UNITS PRIMARY KEY (CLIENT_IP, UNIT_ID)
);
COMMIT;
